// The stand-in for a screen of the catalog that is not built yet: a plain screen named after
// its class (objectName), with the catalog's caption and a line saying that the function is
// not available yet.
#pragma once

#include <QWidget>

namespace entry {

class Placeholder : public QWidget {
    Q_OBJECT
public:
    Placeholder(const QString& screenClass, const QString& caption, int code, QWidget* parent = nullptr);
};

}  // namespace entry
