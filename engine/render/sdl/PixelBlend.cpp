#include "engine/render/sdl/PixelBlend.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight texels at a time where the processor has AVX2, chosen when the program runs: the build
// itself targets the plain x86-64 that every machine has.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define KLONDIKE_PIXEL_BLEND_AVX2 1
#include <immintrin.h>
#endif

namespace engine::sdl {
namespace {

std::uint32_t blendTexel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) {
        return d;
    }
    if (a == 255) {
        return s;
    }
    const std::uint32_t keep = 255 - a;
    std::uint32_t out = (((255 * a) >> 8) + (((d >> 24) * keep) >> 8)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        out |= (((sc * a) >> 8) + ((dc * keep) >> 8)) << shift;
    }
    return out;
}

void blendRowPlain(const std::uint8_t* in, std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t s, d;
        std::memcpy(&s, in + x * 4, 4);
        std::memcpy(&d, out + x * 4, 4);
        d = blendTexel(s, d);
        std::memcpy(out + x * 4, &d, 4);
    }
}

#if defined(__SSE2__)
// Two texels widened to 16-bit lanes with each byte in the lane's high half (c * 256), and
// their alphas: c * a >> 8 is then the high half of one unsigned multiply.
inline __m128i blendPair(__m128i s16, __m128i d16, __m128i a16) {
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a16);
    return _mm_add_epi16(_mm_mulhi_epu16(s16, a16), _mm_mulhi_epu16(d16, keep));
}

// Each texel's alpha in all four of its 16-bit lanes, from lanes holding alpha * 256.
inline __m128i alphaLanes(__m128i texels16) {
    const __m128i lo = _mm_shufflelo_epi16(texels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_srli_epi16(_mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3)), 8);
}

// Four texels; `out` is read before it is written.
inline void blendFour(const std::uint8_t* in, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i alpha = _mm_and_si128(s, alphaMask);
    const __m128i isOpaque = _mm_cmpeq_epi32(alpha, alphaMask);
    const __m128i isClear = _mm_cmpeq_epi32(alpha, zero);
    const int opaque = _mm_movemask_epi8(isOpaque);
    const int clear = _mm_movemask_epi8(isClear);
    // Wholly opaque or wholly clear runs are most of a card: no arithmetic for those.
    if (opaque == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);
        return;
    }
    if (clear == 0xffff) {
        return;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    // The alpha byte blends with 255 in the source's place.
    const __m128i sFull = _mm_or_si128(s, alphaMask);
    const __m128i sLo = _mm_unpacklo_epi8(zero, sFull), sHi = _mm_unpackhi_epi8(zero, sFull);
    const __m128i dLo = _mm_unpacklo_epi8(zero, d), dHi = _mm_unpackhi_epi8(zero, d);
    const __m128i aLo = alphaLanes(_mm_unpacklo_epi8(zero, s));
    const __m128i aHi = alphaLanes(_mm_unpackhi_epi8(zero, s));
    __m128i mixed = _mm_packus_epi16(blendPair(sLo, dLo, aLo), blendPair(sHi, dHi, aHi));
    if ((opaque | clear) != 0) {
        // Alpha 255 takes the source, alpha 0 keeps the destination.
        mixed = _mm_or_si128(_mm_andnot_si128(isOpaque, mixed), _mm_and_si128(isOpaque, s));
        mixed = _mm_or_si128(_mm_andnot_si128(isClear, mixed), _mm_and_si128(isClear, d));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), mixed);
}

void blendRowSse2(const std::uint8_t* in, std::uint8_t* out, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        blendFour(in + x * 4, out + x * 4);
    }
    if (x < width) {
        // The last one to three texels through a group of four of our own: no scalar tail.
        const std::size_t tail = static_cast<std::size_t>(width - x) * 4;
        alignas(16) std::uint8_t source[16] = {};
        alignas(16) std::uint8_t destination[16] = {};
        std::memcpy(source, in + x * 4, tail);
        std::memcpy(destination, out + x * 4, tail);
        blendFour(source, destination);
        std::memcpy(out + x * 4, destination, tail);
    }
}
#endif

#if defined(KLONDIKE_PIXEL_BLEND_AVX2)
// The same as `blendFour`, lane for lane: AVX2's unpacks, shuffles and packs work within each
// half of the register, so its two halves are two groups of four.
__attribute__((target("avx2"))) inline __m256i blendPairAvx2(__m256i s16, __m256i d16,
                                                             __m256i a16) {
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a16);
    return _mm256_add_epi16(_mm256_mulhi_epu16(s16, a16), _mm256_mulhi_epu16(d16, keep));
}

__attribute__((target("avx2"))) inline __m256i alphaLanesAvx2(__m256i texels16) {
    const __m256i lo = _mm256_shufflelo_epi16(texels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_srli_epi16(_mm256_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3)), 8);
}

// Eight texels blended by their alphas, before alpha 255 takes the source and 0 keeps the
// destination.
__attribute__((target("avx2"))) inline __m256i mixedEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sFull = _mm256_or_si256(s, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    const __m256i sLo = _mm256_unpacklo_epi8(zero, sFull), sHi = _mm256_unpackhi_epi8(zero, sFull);
    const __m256i dLo = _mm256_unpacklo_epi8(zero, d), dHi = _mm256_unpackhi_epi8(zero, d);
    const __m256i aLo = alphaLanesAvx2(_mm256_unpacklo_epi8(zero, s));
    const __m256i aHi = alphaLanesAvx2(_mm256_unpackhi_epi8(zero, s));
    return _mm256_packus_epi16(blendPairAvx2(sLo, dLo, aLo), blendPairAvx2(sHi, dHi, aHi));
}

__attribute__((target("avx2"))) inline void blendEight(const std::uint8_t* in, std::uint8_t* out) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i alpha = _mm256_and_si256(s, alphaMask);
    const __m256i isOpaque = _mm256_cmpeq_epi32(alpha, alphaMask);
    const __m256i isClear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
    const int opaque = _mm256_movemask_epi8(isOpaque);
    const int clear = _mm256_movemask_epi8(isClear);
    if (opaque == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), s);
        return;
    }
    if (clear == -1) {
        return;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    __m256i mixed = mixedEight(s, d);
    if ((opaque | clear) != 0) {
        mixed = _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, s, isOpaque), d, isClear);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), mixed);
}

// The last one to seven texels of a row in one group, its lanes past the row neither read nor
// written: clipped rows are short, and their tails were a fifth of the blending.
__attribute__((target("avx2"))) inline void blendFewAvx2(const std::uint8_t* in, std::uint8_t* out,
                                                         int count) {
    const __m256i lanes =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(in), lanes);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out), lanes);
    const __m256i alpha = _mm256_and_si256(s, alphaMask);
    const __m256i isOpaque = _mm256_cmpeq_epi32(alpha, alphaMask);
    const __m256i isClear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
    const __m256i mixed = mixedEight(s, d);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), lanes,
                           _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, s, isOpaque), d, isClear));
}

__attribute__((target("avx2"))) void blendRowAvx2(const std::uint8_t* in, std::uint8_t* out,
                                                  int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        blendEight(in + x * 4, out + x * 4);
    }
    if (x < width) {
        blendFewAvx2(in + x * 4, out + x * 4, width - x);
    }
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

} // namespace

void blendPixels(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                 int destinationPitch, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
#if defined(KLONDIKE_PIXEL_BLEND_AVX2)
    if (hasAvx2()) {
        for (int y = 0; y < height; ++y) {
            blendRowAvx2(source + static_cast<std::ptrdiff_t>(y) * sourcePitch,
                         destination + static_cast<std::ptrdiff_t>(y) * destinationPitch, width);
        }
        return;
    }
#endif
#if defined(__SSE2__)
    detail::blendPixelsSse2(source, sourcePitch, destination, destinationPitch, width, height);
#else
    detail::blendPixelsPlain(source, sourcePitch, destination, destinationPitch, width, height);
#endif
}

void copyOpaquePixels(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                      int destinationPitch, int width, int height, bool keepAlpha) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        std::uint8_t* out = destination + static_cast<std::ptrdiff_t>(y) * destinationPitch;
        if (keepAlpha) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        int x = 0;
#if defined(__SSE2__)
        const __m128i colour = _mm_set1_epi32(0x00ffffff);
        for (; x + 4 <= width; x += 4) {
            const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                             _mm_and_si128(texels, colour));
        }
#endif
        for (; x < width; ++x) {
            std::uint32_t texel;
            std::memcpy(&texel, in + x * 4, 4);
            texel &= 0x00ffffffu;
            std::memcpy(out + x * 4, &texel, 4);
        }
    }
}

namespace detail {

#if defined(__SSE2__)
void blendPixelsSse2(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                     int destinationPitch, int width, int height) {
    for (int y = 0; y < height; ++y) {
        blendRowSse2(source + static_cast<std::ptrdiff_t>(y) * sourcePitch,
                     destination + static_cast<std::ptrdiff_t>(y) * destinationPitch, width);
    }
}
#endif

void blendPixelsPlain(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                      int destinationPitch, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        blendRowPlain(source + static_cast<std::ptrdiff_t>(y) * sourcePitch,
                      destination + static_cast<std::ptrdiff_t>(y) * destinationPitch, width);
    }
}

} // namespace detail
} // namespace engine::sdl
