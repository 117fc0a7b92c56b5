# The facts of the German build, read at configure time (resources/languages.cmake). The folder's
# name is the build's folder of resources and pictures.
set(LETTER g)                   # of the file names: orlw10g10_10.hdi
set(SUPPORT_LANGUAGE_INDEX 5)   # travels in the support-page request; the builds stand in its order
set(ALT_SUPPORT F)              # access letters of the Support page's two buttons
set(ALT_MANUAL Z)
set(DATABASE_LANGUAGE DE)       # language code of media names in the database
set(HELP_FILE drv_ol10g.chm)
set(CODE_PAGE 1252)             # of the narrow labels: the first translation of version.rc
