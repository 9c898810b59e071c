#include "web_addresses.h"

#include "pixmoor_keys.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"

namespace pixmoor {
namespace {

QString read(const keys::Key& key, const char* defaultValue)
{
    const QString value =
        ks::SettingsGet(ks::app::kPixmoor, key.sectionName(), key.keyName(), defaultValue);
    return value.isEmpty() ? QString::fromLatin1(defaultValue) : value;
}

} // namespace

QString WebAddresses::makerPage()
{
    return read(keys::kMakerPage, keys::kMakerPageDefault);
}

QString WebAddresses::productPage()
{
    return read(keys::kProductPage, keys::kProductPageDefault);
}

QString WebAddresses::reportPage()
{
    return read(keys::kReportPage, keys::kReportPageDefault);
}

QUrl WebAddresses::reportAddress(const QString& reportText)
{
    QUrl url(reportPage());
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    // Every reserved character of the text is escaped, so "&", "#" or "=" stay text.
    query += QStringLiteral("BugDes=") + QString::fromLatin1(QUrl::toPercentEncoding(reportText));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace pixmoor
