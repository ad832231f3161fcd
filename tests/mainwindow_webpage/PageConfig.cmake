# cmake -DSOURCE=<appconfig.xml> -DTARGET=<copy> -P PageConfig.cmake
# Copies the configuration with the recommended-products page set.
file(READ "${SOURCE}" xml)
string(REGEX REPLACE "APPS_INFO_WINDOW_PAGE_URL=\"[^\"]*\""
       "APPS_INFO_WINDOW_PAGE_URL=\"http://127.0.0.1:9/products/\"" xml "${xml}")
if(NOT xml MATCHES "http://127.0.0.1:9/products/")
    message(FATAL_ERROR "${SOURCE} has no APPS_INFO_WINDOW_PAGE_URL")
endif()
file(WRITE "${TARGET}" "${xml}")
