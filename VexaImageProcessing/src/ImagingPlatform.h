#pragma once
// Start of the imaging platform (QtGui). Decoding, drawing and encoding pictures need no
// application object and work on any thread; text needs a QGuiApplication, which Qt wants made on
// the process's main thread.

// Raises the decoder's allocation limit to what the library accepts. Cheap after the first call.
void StartImagingPlatform();

// Makes sure a QGuiApplication exists for text. The host's own serves when it has one. Without
// one the library makes one on the offscreen platform, but only when called on the main thread;
// called first on another thread it makes none and fails. Also false when the host runs a plain
// QCoreApplication. A failure is logged once.
bool StartTextPlatform();

// True on the process's main thread.
bool OnMainThread();

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing builds take both limits below 64 times smaller: a picture that declares a huge size
// then costs milliseconds, not a decode of a million pixels, and small inputs reach every limit.
constexpr long long kLimitDivisor = 64;
#else
constexpr long long kLimitDivisor = 1;
#endif

// The largest picture the library decodes or makes: 1 GiB of 32-bit pixels.
constexpr long long kMaxPictureBytes = (1LL << 30) / kLimitDivisor;
bool PictureSizeAllowed(long long width, long long height);

// The most pixels decoded whole when only a smaller copy is wanted (256 MiB as 32-bit pixels): a
// larger picture is decoded at a reduced size where its format allows (JPEG, PNG) and refused
// otherwise, so that several copies made at once stay within memory.
constexpr long long kMaxFullDecodePixels = (64LL << 20) / kLimitDivisor;
