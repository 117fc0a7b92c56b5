# The facts of the Italian build, read at configure time (resources/languages.cmake). The folder's
# name is the build's folder of resources and pictures.
set(LETTER i)                   # of the file names: orlw10i10_10.hdi
set(SUPPORT_LANGUAGE_INDEX 4)   # travels in the support-page request; the builds stand in its order
set(ALT_SUPPORT Z)              # access letters of the Support page's two buttons
set(ALT_MANUAL M)
set(DATABASE_LANGUAGE IT)       # language code of media names in the database
set(HELP_FILE drv_ol10i.chm)
set(CODE_PAGE 1252)             # of the narrow labels: the first translation of version.rc
