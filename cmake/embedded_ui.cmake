# Placeholder until the interface bundle is embedded: an empty asset table.
file(WRITE ${CMAKE_BINARY_DIR}/generated/embedded_ui.cpp
"#include \"lib/embedded_files.hpp\"\nnamespace depot {\nstd::span<const EmbeddedFile> embedded_files() { return {}; }\n}\n")
add_library(depotone_embedded_ui STATIC ${CMAKE_BINARY_DIR}/generated/embedded_ui.cpp)
target_link_libraries(depotone_embedded_ui PUBLIC depotone_core)
