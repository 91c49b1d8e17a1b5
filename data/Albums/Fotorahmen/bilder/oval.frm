120
90
14
11
105
78
Ellipse
