#pragma once

#include "engine/RadioStation.h"
#include "store/RadioStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <variant>

// The add-station sheet's four inputs, its message and its save rule. The sheet makes a new form each time it
// opens, so everything starts empty.
class AddStationForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RadioStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputChanged)
    Q_PROPERTY(QString streamURL MEMBER m_streamURL NOTIFY inputChanged)
    Q_PROPERTY(QString country MEMBER m_country NOTIFY inputChanged)
    Q_PROPERTY(QString tags MEMBER m_tags NOTIFY inputChanged)
    // The message under the inputs; it stays until the next attempt, also while the inputs change.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // The four labelled inputs in order, each {label, placeholder, input} with `input` the property it edits.
    // The sheet's texts are Norwegian in both languages.
    Q_PROPERTY(QVariantList inputs READ inputs CONSTANT)

public:
    static inline const QString missingNameText = QStringLiteral("Skriv inn et kanalnavn.");
    static inline const QString invalidAddressText
        = QStringLiteral("Skriv inn en gyldig http://- eller https://-adresse.");

    struct Input
    {
        QString name;
        QString streamURL;
        QString country;
        QString tags;
    };

    // The favourite station the inputs make, each trimmed, or the message that says what is missing. The name is
    // checked before the address.
    static std::variant<RadioStation, QString> station(const Input &input);

    explicit AddStationForm(QObject *parent = nullptr);

    RadioStore *store() const { return m_store; }
    void setStore(RadioStore *store);
    QString error() const { return m_error; }
    static QVariantList inputs();

    // Checks the inputs; hands a good station to the store's `add` (which ignores one already saved) and returns
    // true, so the sheet closes. Otherwise shows the message and returns false.
    Q_INVOKABLE bool save();

Q_SIGNALS:
    void storeChanged();
    void inputChanged();
    void errorChanged();

private:
    QPointer<RadioStore> m_store;
    QString m_name;
    QString m_streamURL;
    QString m_country;
    QString m_tags;
    QString m_error;
};
