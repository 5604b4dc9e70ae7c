// The engine tests' fixture (opened data folder, settable clock, first run and
// sign-in helpers), compiled into this program as well rather than copied.
#include "engine/engine_fixture_support.cpp"
