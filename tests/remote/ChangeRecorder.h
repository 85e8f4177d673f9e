#pragma once
#include <QObject>
#include <QVariantMap>

#include <vector>

// Records the PropertiesChanged and Seeked signals of one object.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> changes;
    std::vector<qlonglong> seeks;
public Q_SLOTS:
    void Changed(const QString&, const QVariantMap& changed, const QStringList&) { changes.push_back(changed); }
    void Seeked(qlonglong position) { seeks.push_back(position); }
};
