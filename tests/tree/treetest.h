// Shared set-up of the tree base's tests: a plain widget application in the
// C locale, with scripted dialogs, and the texts of a node's children.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QStringList>
#include <QTest>

#include "tree/treenodes.h"
#include "ui/testing/scriptedinteraction.h"

namespace almanor::ingredients::testing {

// The children's texts of a node ("" = the top level).
inline QStringList childTexts(const TreeNodes& nodes, const QString& key = {}) {
    QStringList texts;
    const TreeNode* node = key.isEmpty() ? nodes.root() : nodes.node(key);
    if (node != nullptr) {
        for (const TreeNode* child : node->children) {
            texts << child->text;
        }
    }
    return texts;
}

}  // namespace almanor::ingredients::testing

// A Qt Test main for the tree base: no shell, and every dialog outside a
// test's own script fails the test instead of waiting for a user.
#define ALMANOR_TREE_TEST_MAIN(TestClass)                     \
    int main(int argc, char** argv) {                         \
        qputenv("QT_QPA_PLATFORM", "offscreen");              \
        QApplication application(argc, argv);                 \
        QLocale::setDefault(QLocale::c());                    \
        almanor::app::testing::ScriptedInteraction safetyNet; \
        TestClass test;                                       \
        return QTest::qExec(&test, argc, argv);               \
    }
