#pragma once

#include "settings/CommandLists.h"
#include "settings/SettingsImage.h"

#include <array>
#include <span>
#include <string_view>

// The four list settings of an image, with every name each goes by: as show prints it, as its
// JSON key, as make's option and as the list the window shows.
struct SettingField
{
    const char* label;  // Character type
    const char* key;    // character_type
    const char* option; // character-type
    const char* title;  // Character Type
    std::size_t offset;
    std::span<const std::string_view> list;
};

// In the order show describes them.
inline constexpr std::array<SettingField, 4> kSettingFields{{
    {"Character type", "character_type", "character-type", "Character Type", ImageOffset::CharType,
     CommandLists::kCharacterTypes},
    {"Command mode", "command_mode", "command-mode", "Command Mode", ImageOffset::CommandMode,
     CommandLists::kCommandModes},
    {"Baud rate", "baud_rate", "baud-rate", "BaudRate Select", ImageOffset::BaudRate,
     CommandLists::kBaudRates},
    {"Passthru mode", "passthru", "passthru", "Passthru Mode", ImageOffset::Passthru,
     CommandLists::kPassthruModes},
}};

// The index a setting's byte holds, read as the display reads it: signed.
inline std::int32_t settingIndex(const SettingField& field, const SettingsImage& image)
{
    return static_cast<std::int8_t>(image[field.offset]);
}
