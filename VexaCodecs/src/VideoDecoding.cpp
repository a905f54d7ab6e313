// The video consumer: pictures decoded on the caller's thread and converted to 32-bit pixels at
// the display size or at a resize target that keeps the display aspect.

#include "MediaDecoder.h"

#include "CodecLibrary.h"

#include <cmath>

namespace {

// A single count per picture covers both receive and send failures, so ten failures of either kind
// in any mix end the picture.
constexpr int kMaxDecodeErrors = 10;
// Frame stamps are handed out in ticks of 100 ns, so seconds times 10,000,000.
constexpr double kTicksPerSecond = 10000000.0;
constexpr AVPixelFormat kArgb = AV_PIX_FMT_RGB32;  // bytes B, G, R, A in memory

} // namespace

// The requested size comes back in place as the size that will actually be delivered. A size that
// is not positive, a size equal to the display size, or an unknown display size clears the target,
// so frames come out at the display size.
void MediaDecoder::ResizeVideo(int32_t &width, int32_t &height)
{
    if (width <= 0 || height <= 0 || (width == displayWidth_ && height == displayHeight_)
        || displayWidth_ <= 0 || displayHeight_ <= 0) {
        targetWidth_ = targetHeight_ = targetSize_ = 0;
        width = displayWidth_;
        height = displayHeight_;
        return;
    }
    if (width == targetWidth_ && height == targetHeight_)
        return;
    // Fit inside width x height, keeping the display aspect.
    if (int64_t(displayWidth_) * height > int64_t(width) * displayHeight_) {
        targetWidth_ = width;
        targetHeight_ = int(int64_t(width) * displayHeight_ / displayWidth_);
    } else {
        targetWidth_ = int(int64_t(displayWidth_) * height / displayHeight_);
        targetHeight_ = height;
    }
    // A very wide or tall aspect could round one side to 0.
    targetWidth_ = std::max(targetWidth_, 1);
    targetHeight_ = std::max(targetHeight_, 1);
    targetSize_ = targetWidth_ * targetHeight_ * 4;
    // Freeing the old target scaler makes ConvertPicture build one for the new size.
    sws_freeContext(targetScaler_);
    targetScaler_ = nullptr;
    width = targetWidth_;
    height = targetHeight_;
}

void MediaDecoder::RestartVideo(const PendingFlush &flush)
{
    // Drops the pictures and packets still held in the decoder, and clears the drained mark so the
    // end of the input can be handled again after the restart.
    avcodec_flush_buffers(video_.codec);
    video_.drained = false;
    videoClock_ = flush.clock;
}

// Decodes the next picture into videoFrame_ and advances the video clock.
MediaDecoder::Picture MediaDecoder::DecodePicture()
{
    int errors = 0;
    for (;;) {
        const int result = avcodec_receive_frame(video_.codec, videoFrame_);
        if (result == 0)
            break;
        if (result == AVERROR_EOF) {
            CodecLog("no more video frame exist...");
            return Picture::Finished;
        }
        // Failures other than "needs more input" are retried until the budget runs out.
        if (result != AVERROR(EAGAIN)) {
            if (++errors >= kMaxDecodeErrors) {
                CodecLog("failed to decode this frame.");
                return Picture::Failed;
            }
            continue;
        }
        PendingFlush flush;
        switch (FetchPacket(video_, audio_)) {
        case Fetch::Stopped:
            return Picture::Failed;
        case Fetch::Flush:
            if (TakePendingFlush(video_, flush))
                RestartVideo(flush);
            continue;
        case Fetch::Exhausted:
            // The input ran out a second time after the null packet, so every held picture has
            // been returned.
            if (video_.drained) {
                CodecLog("no more video frame exist...");
                return Picture::Finished;
            }
            // Pictures still held for reordering come out once the decoder knows the input ended.
            video_.drained = true;
            avcodec_send_packet(video_.codec, nullptr);
            continue;
        case Fetch::Packet:
            break;
        }
        // The packet is unreferenced whether sending succeeded or not. A full input queue (EAGAIN)
        // is not counted as a failure.
        const int sent = avcodec_send_packet(video_.codec, video_.packet);
        av_packet_unref(video_.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN) && ++errors >= kMaxDecodeErrors) {
            CodecLog("failed to decode this frame.");
            return Picture::Failed;
        }
    }
    // The decoder's own estimate of the picture's time, from the reordered stamps.
    const int64_t stamp = videoFrame_->best_effort_timestamp;
    double pts = stamp == AV_NOPTS_VALUE ? 0.0 : double(stamp - video_.startTime) * video_.timeBase;
    // A time of zero or near zero is treated as missing, so the picture takes the running clock
    // instead.
    if (std::fabs(pts) > 0.00001)
        videoClock_ = pts;
    else
        pts = videoClock_;
    videoFrame_->pts = int64_t(pts * kTicksPerSecond);
    // Example: with codecTimeBase_ 0.04 and repeat_pict 1, the clock advances by 0.06 s.
    videoClock_ += codecTimeBase_ + videoFrame_->repeat_pict * codecTimeBase_ * 0.5;
    return Picture::Ready;
}

bool MediaDecoder::ConvertPicture(VideoFrame *frame)
{
    const bool resized = targetWidth_ > 0;
    const int width = resized ? targetWidth_ : displayWidth_;
    const int height = resized ? targetHeight_ : displayHeight_;
    // A reference, so the cached context is stored back into the member it came from.
    SwsContext *&scaler = resized ? targetScaler_ : displayScaler_;
    // Made once and reused; made again only if the decoded pictures change size or format.
    scaler = sws_getCachedContext(scaler, videoFrame_->width, videoFrame_->height, AVPixelFormat(videoFrame_->format),
                                  width, height, kArgb, SWS_BICUBIC, nullptr, nullptr, nullptr);
    frame->width = width;
    frame->height = height;
    frame->stride = width * 4;
    // The ARGB frame's planes point into the caller's buffer with unpadded rows, so sws_scale
    // writes the pixels directly there.
    if (!scaler || av_image_fill_arrays(argbFrame_->data, argbFrame_->linesize, frame->data, kArgb, width, height, 1) < 0)
        return false;
    return sws_scale(scaler, videoFrame_->data, videoFrame_->linesize, 0, videoFrame_->height, argbFrame_->data,
                     argbFrame_->linesize) == height;
}

int32_t MediaDecoder::GetNextVideoFrame(VideoFrame *frame)
{
    // A size of 0 skips the size check, so the buffer is then assumed to be large enough.
    if (!frame || !frame->data || (frame->size > 0 && frame->size < VideoBufferSize())) {
        CodecLog("Error parameter...");
        return 0;
    }
    if (!video_.Present()) {
        CodecLog("no video stream exist....");
        return 0;
    }
    if (!video_.codec) {
        CodecLog("can't decode such video....");
        return 0;
    }
    if (!StartReader()) {
        CodecLog("failed to begin to read packet");
        return 0;
    }
    PendingFlush flush;
    if (TakePendingFlush(video_, flush))
        RestartVideo(flush);
    if (DecodePicture() != Picture::Ready)
        return 0;
    // A failed conversion is only logged. The frame is still returned with its stamps.
    if (!ConvertPicture(frame))
        CodecLog(targetWidth_ ? "waning: falied to resize..." : "warning: failed to convert to argb...");
    frame->pts = videoFrame_->pts;
    // The clock has already moved on by one picture, so this is the expected time of the next
    // picture.
    frame->nextPts = int64_t(videoClock_ * kTicksPerSecond);
    av_frame_unref(videoFrame_);
    return 1;
}
