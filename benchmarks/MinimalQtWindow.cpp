// The least a Qt 6 Widgets program does before its first window is on the
// screen: the application object and one shown window with a line of text
// (text loads the fonts, as any window with a caption or a label must).
// startup_bench starts it beside vexbench as the yardstick of start-up time
// and memory.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window("Hello");
    window.show();
    return QApplication::exec();
}
