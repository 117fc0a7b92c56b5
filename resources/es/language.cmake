# The facts of the Spanish build, read at configure time (resources/languages.cmake). The folder's
# name is the build's folder of resources and pictures.
set(LETTER s)                   # of the file names: orlw10s10_10.hdi
set(SUPPORT_LANGUAGE_INDEX 6)   # travels in the support-page request; the builds stand in its order
set(ALT_SUPPORT F)              # access letters of the Support page's two buttons
set(ALT_MANUAL A)
set(DATABASE_LANGUAGE ES)       # language code of media names in the database
set(HELP_FILE drv_ol10s.chm)
set(CODE_PAGE 1252)             # of the narrow labels: the first translation of version.rc
