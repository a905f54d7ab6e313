/*
 * Turns publish progress calls into text on `Out`. A stage change prints a heading, and
 * percentages redraw a 40-character bar. Notices and warnings first end any open bar line. BarOpen
 * marks an unfinished line, and LastPercent skips repeated values.
 */
#include "publish/ConsoleProgress.h"

#include <QByteArray>

namespace {

constexpr int BarWidth = 40;

} // namespace

TConsoleProgress::TConsoleProgress(std::FILE *out, bool interactive) : Out(out), Interactive(interactive) {}

TConsoleProgress::~TConsoleProgress()
{
    Finish();
}

void TConsoleProgress::Finish()
{
    if (BarOpen)
        std::fputc('\n', Out);
    BarOpen = false;
    LastPercent = -1;
    std::fflush(Out);
}

void TConsoleProgress::DrawBar(int percent)
{
    // Example: 37% fills 37 * 40 / 100 = 14 places with '#' and the other 26 with '.'.
    const int filled = percent * BarWidth / 100;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(BarWidth - filled, '.');
    std::fprintf(Out, "%s  [%s] %3d%%", Interactive ? "\r" : "", bar.constData(), percent);
    BarOpen = true;
    if (!Interactive)
        Finish();
    std::fflush(Out);
}

void TConsoleProgress::PublishProgress(int percent, int stage)
{
    if (stage != 0) {
        Finish();
        // PublishStagePhotos is stage 2 and PublishStagePack stage 3; any other non-zero stage
        // counts as the first.
        const int number = stage == PublishStagePhotos ? 2 : stage == PublishStagePack ? 3 : 1;
        std::fprintf(Out, "%s\n", PublishStageText(number).toLocal8Bit().constData());
        if (Interactive)
            DrawBar(0);
        return;
    }
    percent = std::clamp(percent, 0, 100);
    if (percent == LastPercent)
        return;
    LastPercent = percent;
    // Without a terminal, only 100% is drawn, and DrawBar ends that line at once.
    if (Interactive || percent == 100)
        DrawBar(percent);
}

void TConsoleProgress::PublishWarning(const QString &text)
{
    Finish();
    std::fprintf(stderr, "Pictavo: warning: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TConsoleProgress::PublishNotice(const QString &text)
{
    Finish();
    std::fprintf(Out, "%s\n", text.toLocal8Bit().constData());
    std::fflush(Out);
}
