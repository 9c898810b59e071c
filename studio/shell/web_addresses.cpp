/*
 * Reads the three page addresses from the settings store under the application's key. The report
 * address is built by appending a BugDes parameter to the report page's existing query.
 */
#include "web_addresses.h"

#include "pixmoor_keys.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"

namespace pixmoor {
namespace {

QString read(const ks::keys::Setting<const char*>& page)
{
    return ks::SettingsRead(ks::app::kPixmoor, page);
}

} // namespace

QString WebAddresses::makerPage()
{
    return read(keys::kMakerPage);
}

QString WebAddresses::productPage()
{
    return read(keys::kProductPage);
}

QString WebAddresses::reportPage()
{
    return read(keys::kReportPage);
}

QUrl WebAddresses::reportAddress(const QString& reportText)
{
    QUrl url(reportPage());
    // The existing query stays in its encoded form and is joined with '&'; for example, a page
    // ending "?lang=en" with text "a&b" gives "lang=en&BugDes=a%26b".
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    // Every reserved character of the text is escaped, so "&", "#" or "=" stay text.
    query += QStringLiteral("BugDes=") + QString::fromLatin1(QUrl::toPercentEncoding(reportText));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace pixmoor
