/*
 * Acts as the studio's browsing host in the view tests. Each override checks whether its matching
 * std::function member is set and, if it is, forwards its arguments unchanged and returns that
 * function's result. When a member is unset, a void call does nothing, decodedAhead answers false,
 * showMessage answers -1, imageRowCount answers 0 and imageFileForRow returns an empty QString.
 * Tests set only the members they need. Assigning a fresh TestBrowsingHost clears them all at
 * once.
 */
#pragma once
// A browsing host whose answers a test sets one by one; an answer left unset keeps the
// host's default.

#include "studio/browsing/browsing_host.h"

#include <functional>

namespace pixmoor {

// Each public member pairs with the override of the same name without the on prefix. A test may
// set or replace it at any time, and the next call uses the function that is there then.
struct TestBrowsingHost : BrowsingHost {
    std::function<void(const QString&, bool, int, int)> onOpenImage;
    std::function<void(const QString&, const QStringList&)> onPrefetchImages;
    std::function<bool(const QString&)> onDecodedAhead;
    std::function<void(const QString&)> onRunWord;
    std::function<int(const QString&, const QString&)> onShowMessage;
    std::function<void(const QString&)> onSendAudioFile;
    std::function<void(const QString&)> onOpenInTextPad;
    std::function<void(const QString&)> onOpenWithPlatform;
    std::function<void(int)> onImageListFilled;
    std::function<int()> onImageRowCount;
    std::function<QString(int)> onImageFileForRow;
    std::function<void(const QString&)> onFolderChosen;
    std::function<void()> onSlideShowFullScreen;

    void openImage(const QString& path, bool newWindow, int row, int count) override
    {
        if (onOpenImage)
            onOpenImage(path, newWindow, row, count);
    }
    void prefetchImages(const QString& folder, const QStringList& paths) override
    {
        if (onPrefetchImages)
            onPrefetchImages(folder, paths);
    }
    bool decodedAhead(const QString& path) override
    {
        // The && skips the call when the member is empty, so an unset check counts as not decoded
        // ahead.
        return onDecodedAhead && onDecodedAhead(path);
    }
    void runWord(const QString& word) override
    {
        if (onRunWord)
            onRunWord(word);
    }
    int showMessage(const QString& text, const QString& buttons) override
    {
        // -1 is what an unset member reports, the same value the transfer tests use for a box
        // closed without a choice.
        return onShowMessage ? onShowMessage(text, buttons) : -1;
    }
    void sendAudioFile(const QString& path) override
    {
        if (onSendAudioFile)
            onSendAudioFile(path);
    }
    void openInTextPad(const QString& path) override
    {
        if (onOpenInTextPad)
            onOpenInTextPad(path);
    }
    void openWithPlatform(const QString& path) override
    {
        if (onOpenWithPlatform)
            onOpenWithPlatform(path);
    }
    void imageListFilled(int rows) override
    {
        if (onImageListFilled)
            onImageListFilled(rows);
    }
    int imageRowCount() override { return onImageRowCount ? onImageRowCount() : 0; }
    QString imageFileForRow(int row) override
    {
        return onImageFileForRow ? onImageFileForRow(row) : QString();
    }
    void folderChosen(const QString& folder) override
    {
        if (onFolderChosen)
            onFolderChosen(folder);
    }
    void slideShowFullScreen() override
    {
        if (onSlideShowFullScreen)
            onSlideShowFullScreen();
    }
};

} // namespace pixmoor
