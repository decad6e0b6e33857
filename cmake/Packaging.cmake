# `cpack -G DEB` in the build folder: a Debian package of what
# `cmake --install` installs, under /usr. The shared libraries it needs are
# read from the binaries by dpkg-shlibdeps (package dpkg-dev); the Qt
# plugins the client loads (platforms, SVG, multimedia) come with those same
# library packages on Debian. What those plugins load in turn is not read
# from any binary and is listed by hand below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarn32)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarn32 developers")
set(CPACK_PACKAGE_CONTACT "Tarn32 developers <packages@tarn32.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client for text-based multi-user game servers (MUDs)")
# Debian wants the long description in lines of at most 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarn32 keeps a list of worlds and opens world windows inside one main\n"
  "window, each showing the server's text with ANSI colours and line wrapping\n"
  "and sending the commands typed into its input line. Triggers answer the\n"
  "server and play sounds when the incoming text matches word patterns;\n"
  "aliases, F1-F10 macros, speedwalks and command stacking shorten typing.\n"
  "The package also carries tarnctl, a command-line tool for world lists and\n"
  "rules.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarn32.org/")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Wayland sessions run the client through XWayland without it.
# Passwords are kept by the desktop's Secret Service (the Qt keychain
# library itself comes in through the shared-library dependencies); without
# one the client asks for them when connecting.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, gnome-keyring")
# The game is spoken through the desktop's speech server, when there is one.
# Qt Multimedia plays server and trigger sounds through GStreamer, whose
# decoders (OGG in -base; WAV, MP3 and the audio output in -good) are
# plugins of their own: without them the client runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "speech-dispatcher, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")

include(CPack)
