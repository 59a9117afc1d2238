# Settings of the build (not user settings): the service origin, its root
# certificate, the token prefix, the application id and the account page.
# They end up in one generated source file, suite/hub/assets/settings.h.
#
# VANTOREL_CONFIG=local (default): the local test service. Certificates are made
# here with the openssl CLI; the keys stay in the build tree.
# VANTOREL_CONFIG=production: every value must be passed by the caller.
set(VANTOREL_CONFIG "local" CACHE STRING "local or production")
set_property(CACHE VANTOREL_CONFIG PROPERTY STRINGS local production)

if(VANTOREL_CONFIG STREQUAL "local")
  set(_host "hub.vantorel.test")
  set(VANTOREL_ORIGIN "https://${_host}" CACHE STRING "service origin" FORCE)
  set(VANTOREL_TOKEN_PREFIX "vh2" CACHE STRING "three-character token prefix" FORCE)
  set(VANTOREL_APP_ID "test.vantorel.hub" CACHE STRING "application id" FORCE)
  set(VANTOREL_CERT_DIR ${CMAKE_BINARY_DIR}/certs)
  execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/certs/make-test-certs.sh ${VANTOREL_CERT_DIR} ${_host}
    RESULT_VARIABLE _certs_rc)
  if(NOT _certs_rc EQUAL 0)
    message(FATAL_ERROR "could not make the local test certificates")
  endif()
  set(VANTOREL_ROOT_PEM_FILE ${VANTOREL_CERT_DIR}/root-ca.pem CACHE FILEPATH "root certificate (PEM)" FORCE)
  set(VANTOREL_LOCAL_SERVICE 1)
elseif(VANTOREL_CONFIG STREQUAL "production")
  foreach(_v VANTOREL_ORIGIN VANTOREL_ROOT_PEM_FILE VANTOREL_TOKEN_PREFIX VANTOREL_APP_ID)
    if("${${_v}}" STREQUAL "")
      message(FATAL_ERROR "a production build needs ${_v}")
    endif()
  endforeach()
  set(VANTOREL_LOCAL_SERVICE 0)
else()
  message(FATAL_ERROR "VANTOREL_CONFIG must be local or production")
endif()

string(LENGTH "${VANTOREL_TOKEN_PREFIX}" _len)
if(NOT _len EQUAL 3)
  message(FATAL_ERROR "VANTOREL_TOKEN_PREFIX must be three characters")
endif()
if(NOT VANTOREL_ORIGIN MATCHES "^https://[a-z0-9.-]+$")
  message(FATAL_ERROR "VANTOREL_ORIGIN must be https:// and a host name, without port or path")
endif()
set(VANTOREL_ACCOUNT_PAGE "${VANTOREL_ORIGIN}/account/")
file(READ ${VANTOREL_ROOT_PEM_FILE} VANTOREL_ROOT_PEM)
