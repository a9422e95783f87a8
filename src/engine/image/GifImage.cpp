// GIF: the layout from a walk over the file's blocks (no pixel is decoded), then the frames'
// pixels through giflib, composed here on the canvas as the animation shows them (frame
// rectangles, transparency, disposal) and given as RGBA. The walk is what refuses a file cut
// short or over the bounds before giflib reads a byte.
#include "engine/image/ImageFormats.hpp"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>
#include <string>

namespace tovi::image {
namespace {

[[noreturn]] void Fail(const std::string& reason) {
    throw ImageError("the image cannot be decoded: " + reason);
}

// Reads the file front to back; running out of bytes is a file cut short.
class BlockWalk {
public:
    explicit BlockWalk(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }
    size_t at() const { return at_; }

    uint8_t Byte() {
        Need(1);
        return static_cast<uint8_t>(bytes_[at_++]);
    }
    int Little16() {
        const int low = Byte();
        return low | (Byte() << 8);
    }
    void Skip(size_t count) {
        Need(count);
        at_ += count;
    }
    // Data sub-blocks: a length byte, that many bytes, ... up to a length of 0.
    void SkipSubBlocks() {
        for (uint8_t length = Byte(); length != 0; length = Byte()) {
            Skip(length);
        }
    }
    // A colour table follows when the flags' top bit is set; its size is in their low bits.
    void SkipColourTable(uint8_t flags) {
        if ((flags & 0x80) != 0) {
            Skip(size_t{3} << ((flags & 0x07) + 1));
        }
    }

private:
    void Need(size_t count) const {
        if (count > bytes_.size() - at_) {
            Fail("the GIF is cut short");
        }
    }

    std::string_view bytes_;
    size_t at_{0};
};

// giflib reads the file from memory through this, with the closing byte added when the file
// lacks it.
struct MemoryRead {
    std::string_view bytes;
    bool close{false};
    size_t at{0};

    static int Read(GifFileType* gif, GifByteType* into, int count) {
        auto& self = *static_cast<MemoryRead*>(gif->UserData);
        size_t take = std::min(static_cast<size_t>(std::max(count, 0)), self.bytes.size() - self.at);
        std::memcpy(into, self.bytes.data() + self.at, take);
        self.at += take;
        if (take < static_cast<size_t>(std::max(count, 0)) && self.close) {
            into[take++] = 0x3B;
            self.close = false;
        }
        return static_cast<int>(take);
    }
};

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifClose>;

[[noreturn]] void FailWith(int error) {
    const char* message = GifErrorString(error);
    Fail(message != nullptr ? message : "unknown error");
}

// Draws one frame's pixels over the canvas (RGBA, width x height): its rectangle clipped to the
// canvas, its transparent index and indices past its colours left as they were.
void DrawFrame(const SavedImage& frame, const ColorMapObject& colours, int transparent,
               std::vector<uint8_t>& canvas, int width, int height) {
    const GifImageDesc& desc = frame.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
        const int cy = desc.Top + y;
        if (cy < 0 || cy >= height) {
            continue;
        }
        const GifByteType* row = frame.RasterBits + static_cast<size_t>(y) * static_cast<size_t>(desc.Width);
        for (int x = 0; x < desc.Width; ++x) {
            const int cx = desc.Left + x;
            const int index = row[x];
            if (cx < 0 || cx >= width || index == transparent || index >= colours.ColorCount) {
                continue;
            }
            const GifColorType& colour = colours.Colors[index];
            uint8_t* pixel =
                canvas.data() +
                (static_cast<size_t>(cy) * static_cast<size_t>(width) + static_cast<size_t>(cx)) * 4;
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    }
}

// Clears the frame's rectangle to transparent, for a frame disposed to the background.
void ClearFrame(const GifImageDesc& desc, std::vector<uint8_t>& canvas, int width, int height) {
    const int left = std::clamp(desc.Left, 0, width);
    const int right = std::clamp(desc.Left + desc.Width, 0, width);
    for (int y = std::max(desc.Top, 0); y < std::min(desc.Top + desc.Height, height); ++y) {
        std::fill(canvas.begin() + (static_cast<std::ptrdiff_t>(y) * width + left) * 4,
                  canvas.begin() + (static_cast<std::ptrdiff_t>(y) * width + right) * 4, uint8_t{0});
    }
}

// Viewers show a frame without a delay for a tenth of a second.
constexpr float kUntimedFrameSeconds = 0.1f;

} // namespace

bool IsGif(std::string_view bytes) {
    return bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a");
}

GifLayout GifSize(std::string_view bytes) {
    BlockWalk walk(bytes);
    walk.Skip(6);
    GifLayout layout;
    int width = walk.Little16();
    int height = walk.Little16();
    const uint8_t flags = walk.Byte();
    walk.Skip(2);
    walk.SkipColourTable(flags);
    while (!walk.AtEnd()) {
        const size_t at = walk.at();
        const uint8_t introducer = walk.Byte();
        if (introducer == 0x3B) {
            layout.closed = true;
            break;
        }
        if (introducer == 0x21) {
            walk.Byte();
            walk.SkipSubBlocks();
            continue;
        }
        if (introducer != 0x2C) {
            Fail("the GIF is damaged: byte " + std::to_string(at) + " starts no block");
        }
        const int left = walk.Little16();
        const int top = walk.Little16();
        const int frameWidth = walk.Little16();
        const int frameHeight = walk.Little16();
        walk.SkipColourTable(walk.Byte());
        const uint8_t codeSize = walk.Byte();
        if (codeSize < 1 || codeSize > 11) {
            Fail("the GIF is damaged: frame " + std::to_string(layout.frames) + " has a code size of " +
                 std::to_string(codeSize));
        }
        walk.SkipSubBlocks();
        // A frame reaching past the screen widens the canvas.
        width = std::max(width, left + frameWidth);
        height = std::max(height, top + frameHeight);
        ++layout.frames;
    }
    if (layout.frames == 0) {
        Fail("the GIF holds no frame");
    }
    if (width <= 0 || height <= 0) {
        Fail("the GIF gives a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    layout.canvas = {width, height};
    return layout;
}

Animation DecodeGif(std::string_view bytes, const GifLayout& layout) {
    MemoryRead read{bytes, !layout.closed};
    int error = 0;
    const GifPtr gif(DGifOpen(&read, &MemoryRead::Read, &error));
    if (!gif) {
        FailWith(error);
    }
    if (DGifSlurp(gif.get()) != GIF_OK) {
        FailWith(gif->Error);
    }
    if (gif->ImageCount != layout.frames) {
        Fail("only " + std::to_string(gif->ImageCount) + " of the GIF's " + std::to_string(layout.frames) +
             " frames can be read");
    }
    const int width = layout.canvas.width;
    const int height = layout.canvas.height;
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    std::vector<uint8_t> kept;
    Animation animation;
    animation.frames.reserve(static_cast<size_t>(gif->ImageCount));
    animation.delays.reserve(static_cast<size_t>(gif->ImageCount));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        const ColorMapObject* colours =
            frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
        if (colours == nullptr || frame.RasterBits == nullptr) {
            Fail("frame " + std::to_string(i) + " has no colours or no pixels");
        }
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        if (control.DisposalMode == DISPOSE_PREVIOUS) {
            kept = canvas;
        }
        DrawFrame(frame, *colours, control.TransparentColor, canvas, width, height);
        Image shown;
        shown.width = width;
        shown.height = height;
        shown.pixels = canvas;
        animation.frames.push_back(std::move(shown));
        animation.delays.push_back(control.DelayTime > 0 ? static_cast<float>(control.DelayTime) / 100.0f
                                                         : kUntimedFrameSeconds);
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            ClearFrame(frame.ImageDesc, canvas, width, height);
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas.swap(kept);
        }
    }
    return animation;
}

} // namespace tovi::image
