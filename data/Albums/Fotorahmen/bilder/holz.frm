120
90
16
10
103
79
Rechteck
