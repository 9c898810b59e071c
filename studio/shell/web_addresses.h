#pragma once
// The maker's web site, the product page and the problem-report page, read from the
// settings store with built-in defaults.

#include "studio/studio_export.h"

#include <QString>
#include <QUrl>

namespace pixmoor {

class PIXMOOR_EXPORT WebAddresses {
public:
    static QString makerPage();
    static QString productPage();
    static QString reportPage();
    // The report page with the text as its "BugDes" query value, percent-encoded, so that
    // nothing typed can change the address itself.
    static QUrl reportAddress(const QString& reportText);
};

} // namespace pixmoor
