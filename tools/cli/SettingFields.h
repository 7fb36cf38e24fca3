#pragma once

#include "settings/CommandLists.h"
#include "settings/SettingsImage.h"

#include <array>
#include <span>
#include <string_view>

// The four list settings of an image, with every other name each goes by beside the one the image
// layout gives it: as its JSON key, as make's option and as the list the window shows.
struct SettingField
{
    const char* key;    // character_type
    const char* option; // character-type
    const char* title;  // Character Type
    std::size_t offset;
    std::span<const std::string_view> list;
};

// In the order show describes them.
inline constexpr std::array<SettingField, 4> kSettingFields{{
    {"character_type", "character-type", "Character Type", ImageOffset::CharType,
     CommandLists::kCharacterTypes},
    {"command_mode", "command-mode", "Command Mode", ImageOffset::CommandMode, CommandLists::kCommandModes},
    {"baud_rate", "baud-rate", "BaudRate Select", ImageOffset::BaudRate, CommandLists::kBaudRates},
    {"passthru", "passthru", "Passthru Mode", ImageOffset::Passthru, CommandLists::kPassthruModes},
}};

// The index a setting's byte holds, read as the display reads it: signed.
inline std::int32_t settingIndex(const SettingField& field, const SettingsImage& image)
{
    return static_cast<std::int8_t>(image[field.offset]);
}

// The setting whose byte is at offset, which must be one of the four.
inline const SettingField& settingAt(std::size_t offset)
{
    for (const SettingField& setting : kSettingFields)
        if (setting.offset == offset)
            return setting;
    return kSettingFields.front();
}
