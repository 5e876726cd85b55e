# Warnings for our own targets. Third-party headers come in as SYSTEM includes so they stay quiet.
function(klondike_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(KLONDIKE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
