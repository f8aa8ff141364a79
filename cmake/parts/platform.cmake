# Build settings (server URLs, ad units, keys) baked with the assets. The committed file holds
# development placeholders; a release passes its own with -DBV_SETTINGS_FILE=/path/to/settings.json.
set(BV_SETTINGS_FILE "${CMAKE_SOURCE_DIR}/config/settings.json" CACHE FILEPATH
    "Build settings JSON copied into the assets as config/settings.json")

if(NOT EXISTS "${BV_SETTINGS_FILE}")
  message(FATAL_ERROR "BV_SETTINGS_FILE does not exist: ${BV_SETTINGS_FILE}")
endif()
# Catch a malformed release file at configure time rather than as a disabled service at run time.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BV_SETTINGS_FILE}")
file(READ "${BV_SETTINGS_FILE}" bv_settings_text)
foreach(bv_key app_id app_version country servers ads web_api_key analytics_key promotion_token store_links)
  string(JSON bv_ignored ERROR_VARIABLE bv_json_error GET "${bv_settings_text}" ${bv_key})
  if(bv_json_error)
    message(FATAL_ERROR "${BV_SETTINGS_FILE}: ${bv_json_error}")
  endif()
endforeach()

set(bv_settings_out "${BV_ASSET_OUT}/config/settings.json")
add_custom_command(
  OUTPUT "${bv_settings_out}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${BV_ASSET_OUT}/config"
  COMMAND ${CMAKE_COMMAND} -E copy "${BV_SETTINGS_FILE}" "${bv_settings_out}"
  DEPENDS "${BV_SETTINGS_FILE}"
  COMMENT "Baking build settings")
bv_asset_outputs("${bv_settings_out}")
add_custom_target(bv_settings DEPENDS "${bv_settings_out}")

if(NOT TARGET bv_assets)
  add_custom_target(bv_assets ALL)
endif()
add_dependencies(bv_assets bv_settings)
