// The picture door: sizes from the header alone, refusal of pictures over the bounds before any
// decoding, files whose headers lie, and reduction while decoding.
#include "engine/ImageFile.hpp"

#include "engine/Files.hpp"
#include "engine/ImageResize.hpp"
#include "engine/PngWriter.hpp"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <turbojpeg.h>
#include <vector>
#include <zlib.h>

namespace tovi {
namespace {

Image Flat(int width, int height, std::array<uint8_t, 4> rgba) {
    Image image;
    image.width = width;
    image.height = height;
    // Sized once and filled: GCC 12's optimiser misreads a growing insert of four bytes as an
    // overflow.
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = rgba[i % 4];
    }
    return image;
}

void PutBig32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

// A real small PNG whose header is then made to declare another size, with a valid checksum, so
// only the size is wrong.
std::string PngDeclaring(int width, int height) {
    std::string bytes = EncodePng(Flat(2, 2, {10, 20, 30, 255}));
    PutBig32(bytes, 16, static_cast<uint32_t>(width));
    PutBig32(bytes, 20, static_cast<uint32_t>(height));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
    PutBig32(bytes, 29, static_cast<uint32_t>(crc));
    return bytes;
}

std::string Jpeg(const Image& image) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle, image.pixels.data(), image.width, 0, image.height, TJPF_RGBA, &out,
                                   &size, TJSAMP_444, 90, 0);
    std::string bytes = result == 0 ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// A real small JPEG whose frame header is made to declare another size.
std::string JpegDeclaring(int width, int height) {
    std::string bytes = Jpeg(Flat(8, 8, {200, 100, 50, 255}));
    const size_t frame = bytes.find("\xFF\xC0");
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width);
    return bytes;
}

void PutLittle(std::string& bytes, size_t at, uint32_t value, size_t count = 4) {
    for (size_t i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

// A 24-bit BMP header for width x height followed by `pixelBytes` bytes of pixels.
std::string BmpDeclaring(int32_t width, int32_t height, size_t pixelBytes) {
    std::string bytes(54 + pixelBytes, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittle(bytes, 2, static_cast<uint32_t>(bytes.size()));
    PutLittle(bytes, 10, 54);
    PutLittle(bytes, 14, 40);
    PutLittle(bytes, 18, static_cast<uint32_t>(width));
    PutLittle(bytes, 22, static_cast<uint32_t>(height));
    PutLittle(bytes, 26, 1, 2);
    PutLittle(bytes, 28, 24, 2);
    return bytes;
}

std::string ErrorOf(const std::string& bytes) {
    try {
        DecodeImage(bytes);
    } catch (const ImageError& e) {
        return e.what();
    }
    return "decoded";
}

TEST(ImageFile, PicturesOverTheBoundsAreRefusedFromTheHeader) {
    constexpr const char* kTooLarge =
        "more than a picture may have (16384 pixels a side, 67108864 pixels in all)";
    const struct {
        const char* name;
        std::string bytes;
        const char* size;
    } cases[] = {
        // Each is a few hundred bytes; decoding what they declare would take gigabytes.
        {"png 23171 square", PngDeclaring(23171, 23171), "23171 x 23171"},
        {"jpeg 23171 square", JpegDeclaring(23171, 23171), "23171 x 23171"},
        {"bmp 23171 square", BmpDeclaring(23171, 23171, 16), "23171 x 23171"},
        {"bmp 23171 square from the top", BmpDeclaring(23171, -23171, 16), "23171 x 23171"},
        {"a side over 16384", PngDeclaring(16385, 1), "16385 x 1"},
        {"more than 64 M pixels", JpegDeclaring(8193, 8193), "8193 x 8193"},
    };
    for (const auto& c : cases) {
        try {
            ReadImageSize(c.bytes);
            ADD_FAILURE() << c.name;
        } catch (const ImageError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("the picture is ") + c.size + " pixels, " + kTooLarge)
                << c.name;
        }
        EXPECT_NE(ErrorOf(c.bytes).find(kTooLarge), std::string::npos) << c.name;
    }
}

TEST(ImageFile, SizeComesFromTheHeaderAlone) {
    // The largest accepted sizes are read without decoding a pixel.
    EXPECT_EQ(ReadImageSize(PngDeclaring(16384, 4096)), (ImageSize{16384, 4096}));
    EXPECT_EQ(ReadImageSize(JpegDeclaring(8192, 8192)), (ImageSize{8192, 8192}));
    EXPECT_EQ(ReadImageSize(BmpDeclaring(400, -20, 0)), (ImageSize{400, 20}));
    EXPECT_EQ(ReadImageSize(EncodePng(Flat(7, 3, {1, 2, 3, 4}))), (ImageSize{7, 3}));
    EXPECT_EQ(ReadImageSize(Jpeg(Flat(24, 16, {1, 2, 3, 255}))), (ImageSize{24, 16}));
}

TEST(ImageFile, HeadersThatLieAboutTheirSize) {
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        // The pixels are those of a 2 x 2 picture.
        {"png declaring more rows", PngDeclaring(2, 40), "the image cannot be decoded"},
        {"png declaring 0 wide", PngDeclaring(0, 2), "the image cannot be decoded"},
        {"bmp without its pixels", BmpDeclaring(64, 64, 12), "the image cannot be decoded"},
        {"bmp 0 wide", BmpDeclaring(0, 4, 48), "the BMP header gives a size of 0 x 4"},
        {"bmp cut inside its header", BmpDeclaring(4, 4, 0).substr(0, 20), "the BMP header is cut short"},
        {"jpeg declaring 0 high", JpegDeclaring(8, 0), "the image cannot be decoded"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ErrorOf(c.bytes).find(c.message), std::string::npos) << c.name << ": " << ErrorOf(c.bytes);
    }
    // A JPEG that declares more than its data holds decodes at the declared size, the missing
    // part filled, as picture viewers show a file cut short.
    const Image grown = DecodeImage(JpegDeclaring(64, 32));
    EXPECT_EQ(grown.width, 64);
    EXPECT_EQ(grown.height, 32);
    EXPECT_EQ(grown.pixels.size(), 64u * 32u * 4u);
}

TEST(ImageFile, FittedSizes) {
    using Mode = ImageFit::Mode;
    const struct {
        ImageSize size;
        ImageFit fit;
        ImageSize expected;
    } cases[] = {
        {{4000, 1000}, {1000, 1000, Mode::Inside}, {1000, 250}},
        {{4000, 1000}, {1000, 1000, Mode::Cover}, {4000, 1000}},
        {{7680, 4320}, {3840, 2160, Mode::Cover}, {3840, 2160}},
        {{8000, 2000}, {3840, 2160, Mode::Cover}, {8000, 2000}},
        {{300, 200}, {3840, 2160, Mode::Cover}, {300, 200}},
        {{300, 200}, {30, 30, Mode::Inside}, {30, 20}},
        {{16384, 1}, {64, 64, Mode::Inside}, {64, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FittedSize(c.size, c.fit), c.expected) << c.size.width << " x " << c.size.height;
    }
}

TEST(ImageFile, ReducesWhileDecoding) {
    // Left half red, right half half-transparent blue.
    Image halves = Flat(64, 32, {255, 0, 0, 255});
    for (int y = 0; y < 32; ++y) {
        for (int x = 32; x < 64; ++x) {
            uint8_t* p = halves.pixels.data() + (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4;
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
            p[3] = 128;
        }
    }
    const Image png = DecodeImage(EncodePng(halves), ImageFit{8, 8, ImageFit::Mode::Inside});
    ASSERT_EQ(png.width, 8);
    ASSERT_EQ(png.height, 4);
    EXPECT_EQ(std::vector<uint8_t>(png.pixels.begin(), png.pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(png.pixels.begin() + 28, png.pixels.begin() + 32),
              (std::vector<uint8_t>{0, 0, 255, 128}));

    // JPEG takes the decoder's own reduced scale first, then the exact size.
    const Image jpeg =
        DecodeImage(Jpeg(Flat(256, 128, {200, 100, 50, 255})), ImageFit{40, 40, ImageFit::Mode::Inside});
    ASSERT_EQ(jpeg.width, 40);
    ASSERT_EQ(jpeg.height, 20);
    EXPECT_NEAR(jpeg.pixels[0], 200, 4);
    EXPECT_NEAR(jpeg.pixels[1], 100, 4);
    EXPECT_NEAR(jpeg.pixels[2], 50, 4);
    EXPECT_EQ(jpeg.pixels[3], 255);

    // A picture already small enough is decoded as it is.
    const Image small =
        DecodeImage(EncodePng(Flat(3, 2, {1, 2, 3, 4})), ImageFit{100, 100, ImageFit::Mode::Inside});
    EXPECT_EQ(small.width, 3);
    EXPECT_EQ(small.pixels, Flat(3, 2, {1, 2, 3, 4}).pixels);
}

TEST(ImageFile, ReductionWeighsColoursByOpacity) {
    // Opaque red beside a clear black pixel: the average is red at half opacity, not dark red.
    Image pair;
    pair.width = 2;
    pair.height = 1;
    pair.pixels = {255, 0, 0, 255, 0, 0, 0, 0};
    EXPECT_EQ(ResizeTo(pair, 1, 1).pixels, (std::vector<uint8_t>{255, 0, 0, 128}));
    pair.pixels = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ResizeTo(pair, 1, 1).pixels, (std::vector<uint8_t>{0, 0, 0, 0}));
}

} // namespace
} // namespace tovi
