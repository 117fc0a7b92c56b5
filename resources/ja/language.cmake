# The facts of the Japanese build, read at configure time (resources/languages.cmake). The folder's
# name is the build's folder of resources and pictures.
set(LETTER j)                   # of the file names: orlw10j10_10.hdi
set(SUPPORT_LANGUAGE_INDEX 1)   # travels in the support-page request; the builds stand in its order
set(ALT_SUPPORT S)              # access letters of the Support page's two buttons
set(ALT_MANUAL M)
set(DATABASE_LANGUAGE JA)       # language code of media names in the database
set(HELP_FILE drv_ol10j.chm)
set(CODE_PAGE 932)              # of the narrow labels: the first translation of version.rc
