# Warnings for our own targets. Third-party headers come in as SYSTEM includes so they stay quiet.
function(klondike_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    # GCC 12 reports -Wrestrict inside libstdc++ for ordinary string concatenation at -O2
    # ("literal" + std::string), a known false positive of that release; it says nothing of ours.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(KLONDIKE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
