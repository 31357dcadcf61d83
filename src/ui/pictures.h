// The program's own pictures, by the numbers the tables store.
#pragma once

#include <QIcon>
#include <QStringList>

namespace almanor::app {

// `image` of nutridat and foodgroups: 1 reference food as taken over, 2
// reference food since edited, 3 ingredient made by the user, 4 group from
// the reference tree or the cleanup, 5 group made by the user. Other
// numbers give a null icon.
QIcon ingredientTreeImage(int image);
// `image` of recipegroup: 1 heading, 2 recipe.
QIcon recipeTreeImage(int image);
// Every picture in the program's resources (for checks).
QStringList pictureResources();
// Makes the program's pictures available (once).
void initResources();

}  // namespace almanor::app
