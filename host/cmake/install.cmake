# `cmake --install`: the program, its desktop entry and the icon in the hicolor theme (the
# component "client", packaged as lanxi-orders).
install(TARGETS lanxi-orders RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES data/com.lanxi.orders.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT client)
set(icon_root ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES icons/32x32.png DESTINATION ${icon_root}/32x32/apps RENAME com.lanxi.orders.png
        COMPONENT client)
install(FILES icons/128x128.png DESTINATION ${icon_root}/128x128/apps RENAME com.lanxi.orders.png
        COMPONENT client)
install(FILES icons/128x128@2x.png DESTINATION ${icon_root}/256x256/apps
        RENAME com.lanxi.orders.png COMPONENT client)
install(FILES icons/icon.svg DESTINATION ${icon_root}/scalable/apps RENAME com.lanxi.orders.svg
        COMPONENT client)
