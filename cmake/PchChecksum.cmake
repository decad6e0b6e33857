# cmake -DPCH=<file.gch> -P PchChecksum.cmake: writes <file.gch>.sum, the
# checksum that ccache hashes in place of the precompiled header itself.
file(SHA256 "${PCH}" sum)
file(WRITE "${PCH}.sum.tmp" "${sum}\n")
file(RENAME "${PCH}.sum.tmp" "${PCH}.sum")
