# One precompiled header of the Qt Widgets headers the windows include,
# built once with the widget kit and reused by every target that uses Qt:
# parsing them anew for each window file is most of a window file's build.
set(BENCHDESK_QT_PCH
  <QApplication> <QCoreApplication> <QWidget> <QString> <QStringList> <QTimer>
  <QMouseEvent> <QKeyEvent> <QPainter> <QFont> <QStyle>
  <QLabel> <QPushButton> <QCheckBox> <QRadioButton> <QComboBox> <QLineEdit>
  <QGroupBox> <QFrame> <QTabWidget> <QTabBar> <QTableView> <QScrollBar> <QSlider>
  <QListWidget> <QToolBar>
  <functional> <memory> <string> <vector>)

function(benchdesk_use_qt_pch target)
  target_precompile_headers(${target} REUSE_FROM ui)
endfunction()
