// The about box: version, data path and database version.
#pragma once

#include "ui/baseform.h"

namespace almanor::app {

class Application;

class AboutBox : public BaseForm {
    Q_OBJECT
  public:
    AboutBox(const Application& application, const ScreenContext& context,
             QWidget* parent = nullptr);
    bool init() override;

  private:
    const Application& application_;
};

}  // namespace almanor::app
