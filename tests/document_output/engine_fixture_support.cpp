// The engine's test fixture, built into this program too: commercial.print is
// called through the dispatcher like every other operation.
#include "engine/engine_fixture_support.cpp"
