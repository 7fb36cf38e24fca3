/*
 * Expands kFields into a flat list of named parts, built once on the first call and returned as
 * the same vector from then on.
 */
#include "settings/ImageLayout.h"

namespace ImageLayout {

const std::vector<Part>& parts()
{
    static const std::vector<Part> all = [] {
        std::vector<Part> list;
        for (const Field& field : kFields)
            for (int number = 1; number <= field.count; ++number) {
                std::string name(field.name);
                if (field.kind == FieldKind::Reserved)
                    name += " " + std::to_string(field.offset);
                else if (field.count > 1)
                    name += " " + std::to_string(number);
                // Each repeated part follows the previous one, so user-defined character 3 starts
                // at 69 + 6 * 2 = 81.
                const std::size_t offset = field.offset + field.length * static_cast<std::size_t>(number - 1);
                list.push_back({field.kind, std::move(name), offset, field.length, number});
            }
        return list;
    }();
    return all;
}

} // namespace ImageLayout
