/*
 * Converts between a shared MIME database package in XML and a list of MimePackageType records,
 * and merges two such lists. ReadMimePackage walks the XML with a stream reader, and
 * WriteMimePackage emits each record as a mime-type element in the freedesktop namespace.
 * MergeMimePackage folds new records into held ones. The intended sequence is to read the package,
 * merge into it, then write it back.
 */
#include "xdg_mime_package.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ks::platform {
namespace {

const QString kNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
// Our types only cover names the database lacks; the usual weight.
const QString kGlobWeight = QStringLiteral("50");

} // namespace

QList<MimePackageType> ReadMimePackage(const QByteArray& xml)
{
    QList<MimePackageType> types;
    QXmlStreamReader reader(xml);
    // Points at the record of the mime-type element being read and is null outside one, so
    // comment, glob and icon elements attach only inside a mime-type. It is reset right after each
    // append, so growth of types never leaves it pointing at an old element.
    MimePackageType* current = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("mime-type")) {
            current = nullptr;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const auto attribute = [&](const char* name) {
            return reader.attributes().value(QLatin1String(name)).toString();
        };
        if (reader.name() == QLatin1String("mime-type")) {
            types.append({attribute("type"), {}, {}, {}});
            current = &types.last();
        } else if (current && reader.name() == QLatin1String("comment") &&
                   reader.attributes().value(QLatin1String("xml:lang")).isEmpty()) {
            // Only the comment without xml:lang is kept, so a translated comment never replaces
            // the default display name. readElementText consumes the element up to its end tag.
            current->comment = reader.readElementText();
        } else if (current && reader.name() == QLatin1String("glob")) {
            current->globs << attribute("pattern");
        } else if (current && reader.name() == QLatin1String("icon")) {
            current->icon = attribute("name");
        }
    }
    // Malformed XML gives an empty list, not the types read before the error.
    if (reader.hasError())
        return {};
    return types;
}

QByteArray WriteMimePackage(const QList<MimePackageType>& types)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mime-info"));
    // Every element after this lives in the shared-mime-info namespace without a prefix.
    writer.writeDefaultNamespace(kNamespace);
    for (const MimePackageType& type : types) {
        writer.writeStartElement(QStringLiteral("mime-type"));
        writer.writeAttribute(QStringLiteral("type"), type.mimeType);
        if (!type.comment.isEmpty())
            writer.writeTextElement(QStringLiteral("comment"), type.comment);
        if (!type.icon.isEmpty()) {
            writer.writeEmptyElement(QStringLiteral("icon"));
            writer.writeAttribute(QStringLiteral("name"), type.icon);
        }
        for (const QString& glob : type.globs) {
            writer.writeEmptyElement(QStringLiteral("glob"));
            writer.writeAttribute(QStringLiteral("pattern"), glob);
            // Each glob is written with the same weight, so no glob of ours outranks another.
            writer.writeAttribute(QStringLiteral("weight"), kGlobWeight);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

QList<MimePackageType> MergeMimePackage(QList<MimePackageType> held,
                                        const QList<MimePackageType>& given)
{
    for (const MimePackageType& type : given) {
        auto it = std::find_if(held.begin(), held.end(), [&](const MimePackageType& t) {
            return t.mimeType == type.mimeType;
        });
        // A type not held yet is appended whole, after all the held ones.
        if (it == held.end()) {
            held.append(type);
            continue;
        }
        // An empty field in the given type keeps the held value. Globs are unioned in their order,
        // e.g. held *.edb plus given *.edb and *.edx gives *.edb, *.edx.
        if (!type.comment.isEmpty())
            it->comment = type.comment;
        if (!type.icon.isEmpty())
            it->icon = type.icon;
        for (const QString& glob : type.globs) {
            if (!it->globs.contains(glob))
                it->globs << glob;
        }
    }
    return held;
}

} // namespace ks::platform
