# Media size names of the property file that follow the language of the build: each begins
# with the host size-name prefix of the build's paper-name table.
set(ISO_A2_PLUS "ISO_A2+")
set(ISO_A3_PLUS "ISO_A3+")
set(LETTER "ANSI_Lettera")
set(INCH_20X24 "20''x24''")
set(INCH_18X22 "18''x22''")
set(INCH_14X17 "14''x17''")
set(INCH_10X12 "10''x12''")
set(INCH_10X15 "10''x15''")
set(PHOTO_8X10 "8''x10''")
set(POSTER "Poster")
set(US_PHOTO "Foto_US")
set(INCH_12X16 "12''x16''")
