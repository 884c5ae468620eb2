# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes each package.
# The .deb's member times come from SOURCE_DATE_EPOCH, which the build
# folder fixed when it was configured.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TOLVEX_SOURCE_DATE_EPOCH})
