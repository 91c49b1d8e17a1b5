120
90
12
12
107
77
Rechteck
