// The about box: version, data path and database version.
#pragma once

#include "ui/baseform.h"

namespace almanor::app {

class aboutbox : public cvbaseform {
    Q_OBJECT
  public:
    explicit aboutbox(const ScreenContext& context, QWidget* parent = nullptr);
    bool Init() override;
};

}  // namespace almanor::app
