// The toolkit's floor for the companion programs' start: a window with one label and
// nothing else, as little as a program of the toolkit can show.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel label("Kolvane");
  label.show();
  return application.exec();
}
