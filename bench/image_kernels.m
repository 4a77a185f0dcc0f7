% The image and index modules and projection_tree_eval against vectorised
% Octave peers (bench/octave/image_kernel_peers.m), on one BLAS thread: with
% the default page handling, and with transparent huge pages for malloc
% (fresh large arrays otherwise cost about 3 us per 4 KiB page on first
% write on these machines).
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
addpath (fullfile (here, "octave"));
printf ("(ratio: the peer's time over the module's; each time the median of several calls;\n");
printf (" peak extra: the most memory one call adds, results included, module vs peer)\n");
base = "OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1";
configs = {"default pages, one BLAS thread", base; ...
           "transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1), one BLAS thread", ...
           [base " GLIBC_TUNABLES=glibc.malloc.hugetlb=1"]};
bench_children (fullfile (here, "octave", "image_kernel_peers.m"), moddir, configs);
