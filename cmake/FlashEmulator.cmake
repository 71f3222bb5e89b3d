# The Flash-content emulator that the browser controls show .swf content with: Ruffle, from the npm registry at
# the version pinned in package-lock.json. It is fetched when the build is configured, once per source tree,
# because the build and the tests run without a network.
set(SERIES_PLAYER_FLASH_EMULATOR_DIR "${PROJECT_SOURCE_DIR}/node_modules/@ruffle-rs/ruffle"
    CACHE PATH "Folder holding the Flash-content emulator (ruffle.js and its WebAssembly modules)")

if(NOT EXISTS "${SERIES_PLAYER_FLASH_EMULATOR_DIR}/ruffle.js")
    find_program(NPM_EXECUTABLE npm)
    if(NPM_EXECUTABLE)
        message(STATUS "Fetching the Flash-content emulator with npm")
        execute_process(COMMAND "${NPM_EXECUTABLE}" ci --no-audit --no-fund --ignore-scripts
                        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" RESULT_VARIABLE npm_result)
    endif()
    if(NOT EXISTS "${SERIES_PLAYER_FLASH_EMULATOR_DIR}/ruffle.js")
        message(WARNING "The Flash-content emulator is missing (npm ci failed or npm is not installed): "
                        "the player's .swf content will not be shown")
    endif()
endif()

# Installed beside the program with its licences; the source maps stay behind.
install(DIRECTORY "${SERIES_PLAYER_FLASH_EMULATOR_DIR}/" DESTINATION share/series-player/ruffle
        PATTERN "*.map" EXCLUDE)
