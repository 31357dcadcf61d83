// The about box: version, data path and database version.
#pragma once

#include "ui/baseform.h"

namespace almanor::app {

class AboutBox : public BaseForm {
    Q_OBJECT
  public:
    explicit AboutBox(const ScreenContext& context, QWidget* parent = nullptr);
    bool init() override;
};

}  // namespace almanor::app
