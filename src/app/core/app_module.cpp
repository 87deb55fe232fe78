// The application's QML module "Vozo" gathers the types of core, kit and views;
// this file keeps the library non-empty until they exist.
namespace vozo::app {
int moduleVersion() { return 1; }
}  // namespace vozo::app
