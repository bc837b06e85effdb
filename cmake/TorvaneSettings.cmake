# Build settings of the client. The client reads no environment variable, command line or
# configuration file: these cache variables are the only place the server is chosen.
set(TORVANE_SERVER_BASE_URL "http://127.0.0.1:8640" CACHE STRING "Base URL of the Torvane server")
set(TORVANE_UPDATE_BASE_URL "http://127.0.0.1:8640/updates/" CACHE STRING "Base URL of the update server")
set(TORVANE_APP_VERSION "1.6.8" CACHE STRING "Version of the client shown to users")
set(TORVANE_APP_BUILD "42" CACHE STRING "Build number of the client")
# The Ed25519 public key that signs released installers: the base64 of its 32 raw bytes. Empty
# means installers are checked against the manifest's checksum only.
set(TORVANE_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 Ed25519 public key of update packages")

# A plain-http base URL is only allowed for a loopback host, so a session cookie never
# travels in clear text over a network.
function(torvane_check_base_url name url)
    if(url MATCHES "^https://[^/]+")
        return()
    endif()
    if(url MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
        return()
    endif()
    message(FATAL_ERROR "${name} must be an https URL, or http only for a loopback host: '${url}'")
endfunction()

torvane_check_base_url(TORVANE_SERVER_BASE_URL "${TORVANE_SERVER_BASE_URL}")
torvane_check_base_url(TORVANE_UPDATE_BASE_URL "${TORVANE_UPDATE_BASE_URL}")
if(NOT TORVANE_APP_BUILD MATCHES "^[0-9]+$")
    message(FATAL_ERROR "TORVANE_APP_BUILD must be a whole number: '${TORVANE_APP_BUILD}'")
endif()
# 32 bytes in base64: 43 characters and one "=".
if(NOT TORVANE_UPDATE_PUBLIC_KEY STREQUAL "" AND
   NOT TORVANE_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$")
    message(FATAL_ERROR "TORVANE_UPDATE_PUBLIC_KEY must be the base64 of a 32-byte Ed25519 key")
endif()
