% squash_interp against Octave's builtin tanh, end to end
% (bench/octave/squash_interp_peers.m): with default pages, and with
% transparent huge pages for malloc (first writes to fresh large arrays
% otherwise cost about 3 us per 4 KiB page on these machines).
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "octave"));
configs = {"default pages", ""; ...
           "transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1)", ...
           "GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
bench_children (fullfile (here, "octave", "squash_interp_peers.m"), moddir, configs);
