# Media size names of the property file that follow the language of the build: each begins
# with the host size-name prefix of the build's paper-name table.
set(ISO_A2_PLUS "ISO_A2_ノビ")
set(ISO_A3_PLUS "ISO_A3_ノビ")
set(LETTER "ANSI_Letter")
set(INCH_20X24 "大全")
set(INCH_18X22 "全紙")
set(INCH_14X17 "半切")
set(INCH_10X12 "四切")
set(INCH_10X15 "四切_ワイド")
set(PHOTO_8X10 "六切")
set(POSTER "ポスター")
set(US_PHOTO "USフォト")
set(INCH_12X16 "小半切")
