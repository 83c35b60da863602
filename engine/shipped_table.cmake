# cmake -DPLAIN=... -DTEMPLATE=... -DOUTPUT=... -P shipped_table.cmake: writes the header OUTPUT from
# TEMPLATE with the size and SHA-256 of the plain table PLAIN. The header is touched even when it is
# unchanged, so that it is newer than the table and the build does not take the digest again.
file(SIZE ${PLAIN} ZZH_SHIPPED_TABLE_SIZE)
file(SHA256 ${PLAIN} ZZH_SHIPPED_TABLE_SHA256)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
file(TOUCH ${OUTPUT})
