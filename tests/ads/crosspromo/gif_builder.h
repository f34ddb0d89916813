#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace holdvane::testing {

/// Writes small GIF files for tests, with a real LZW encoder, so that each test states only the structure it needs.
class GifBuilder {
public:
    struct Rgb {
        std::uint8_t r = 0, g = 0, b = 0;
    };

    /// A logical screen of that size with a global table (2, 4, 8 ... entries) unless `palette` is empty.
    GifBuilder(int width, int height, std::vector<Rgb> palette, std::string version = "GIF89a") {
        bytes.insert(bytes.end(), version.begin(), version.end());
        Word(width);
        Word(height);
        bytes.push_back(palette.empty() ? 0 : static_cast<std::uint8_t>(0x80 | TableBits(palette.size())));
        bytes.push_back(0); // background
        bytes.push_back(0); // aspect
        Table(palette);
    }

    GifBuilder& Control(int flags, int delayHundredths, int transparentIndex = 0) {
        bytes.insert(bytes.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(flags)});
        Word(delayHundredths);
        bytes.push_back(static_cast<std::uint8_t>(transparentIndex));
        bytes.push_back(0);
        return *this;
    }

    GifBuilder& Comment(const std::string& text) {
        bytes.insert(bytes.end(), {0x21, 0xFE, static_cast<std::uint8_t>(text.size())});
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }

    /// One image; `indices` row after row from its top. `codeSizeByte` is what the file says, `encodeSize` what the
    /// data is encoded with (the same unless a test lies).
    GifBuilder& Image(int left, int top, int width, int height, const std::vector<int>& indices,
                      bool interlaced = false, int codeSizeByte = 2, int encodeSize = -1,
                      std::vector<Rgb> localPalette = {}) {
        bytes.push_back(0x2C);
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        int flags = interlaced ? 0x40 : 0;
        if (!localPalette.empty())
            flags |= 0x80 | TableBits(localPalette.size());
        bytes.push_back(static_cast<std::uint8_t>(flags));
        Table(localPalette);
        bytes.push_back(static_cast<std::uint8_t>(codeSizeByte));
        const std::vector<std::uint8_t> data = Encode(indices, encodeSize < 0 ? codeSizeByte : encodeSize);
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, data.size() - at);
            bytes.push_back(static_cast<std::uint8_t>(length));
            bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                         data.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        bytes.push_back(0);
        return *this;
    }

    GifBuilder& Raw(std::vector<std::uint8_t> more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    std::vector<std::uint8_t> End() {
        bytes.push_back(0x3B);
        return bytes;
    }
    std::vector<std::uint8_t> Unfinished() const { return bytes; }

    /// The GIF flavour of LZW: codes least significant bit first, widened when the decoder's table reaches the width.
    static std::vector<std::uint8_t> Encode(const std::vector<int>& indices, int minimumSize) {
        const int clear = 1 << minimumSize;
        std::vector<std::uint8_t> out;
        std::uint32_t bits = 0;
        int count = 0;
        int width = minimumSize + 1;
        const auto emit = [&](int code) {
            bits |= static_cast<std::uint32_t>(code) << count;
            count += width;
            while (count >= 8) {
                out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        std::map<std::pair<int, int>, int> table;
        int next = clear + 2;
        emit(clear);
        int prefix = -1;
        for (const int index : indices) {
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            if (const auto found = table.find({prefix, index}); found != table.end()) {
                prefix = found->second;
                continue;
            }
            emit(prefix);
            if (next < 4096) {
                table[{prefix, index}] = next++;
                // The decoder makes this entry one code later, and widens once its next code reaches the limit.
                if (next - 1 >= (1 << width) && width < 12)
                    ++width;
            } else {
                emit(clear);
                table.clear();
                next = clear + 2;
                width = minimumSize + 1;
            }
            prefix = index;
        }
        if (prefix >= 0)
            emit(prefix);
        emit(clear + 1);
        if (count > 0)
            out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        return out;
    }

private:
    static int TableBits(std::size_t size) {
        int bits = 0;
        while ((std::size_t{2} << bits) < size)
            ++bits;
        return bits;
    }
    void Word(int value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    void Table(const std::vector<Rgb>& palette) {
        if (palette.empty())
            return;
        const std::size_t size = std::size_t{2} << TableBits(palette.size());
        for (std::size_t i = 0; i < size; ++i) {
            const Rgb colour = i < palette.size() ? palette[i] : Rgb{};
            bytes.insert(bytes.end(), {colour.r, colour.g, colour.b});
        }
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace holdvane::testing
