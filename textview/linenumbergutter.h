// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class TextView;

// Line numbers left of a text view's text, as wide as the largest number
// needs, in the view's font and the palette's placeholder colour. A marked
// line shows a bar at the gutter's left edge; a click marks or unmarks the
// line clicked.
class LineNumberGutter : public QWidget {
    Q_OBJECT

public:
    explicit LineNumberGutter(TextView *view);

    int neededWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int firstRowTop() const;

    TextView *m_view;
};
