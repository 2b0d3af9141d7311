# Debian packages of the two programs (`cpack -G DEB` in a build folder; `make dist` does it
# for a release build pointed at a server address): lanxi-orders from the component "client",
# lanxi-order-server from the component "server". Library dependencies come from
# dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR lanxi)
set(CPACK_PACKAGE_CONTACT "lanxi <ops@lanxi.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME lanxi-orders)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
    "岚溪订单系统 desktop client\nOrders of the group's stores: one window with the system web view.")
# The web view's process sandbox.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS bubblewrap)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lanxi-order-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "岚溪订单系统 order server\nThe operations the desktop client calls, on SQLite or PostgreSQL.")
# tzdata: the zone of the `time_zone` setting.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, ca-certificates, tzdata")
set(deploy ${CMAKE_CURRENT_SOURCE_DIR}/server/deploy)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${deploy}/conffiles ${deploy}/postinst
                                               ${deploy}/prerm ${deploy}/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What Debian asks of every package (lintian): a copyright file, a changelog and a manual page,
# and for the server the overrides of lintian's warnings with their reasons.
set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog
             ${packaging}/lanxi-orders.1 ${packaging}/lanxi-order-server.1)
foreach(file changelog lanxi-orders.1 lanxi-order-server.1)
  execute_process(COMMAND gzip -9 -n -c ${packaging}/${file} OUTPUT_FILE ${packaging_out}/${file}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(component client server)
  if(component STREQUAL client)
    set(package lanxi-orders)
  else()
    set(package lanxi-order-server)
  endif()
  install(FILES ${packaging}/copyright ${packaging_out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${packaging_out}/${package}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${component})
endforeach()
install(FILES ${packaging}/lanxi-order-server.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lanxi-order-server
        COMPONENT server)

include(CPack)
