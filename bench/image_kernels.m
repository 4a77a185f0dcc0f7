% The image and index modules against Octave peers. Runs the peers script
% twice in child Octave processes on one BLAS thread: with the default page
% handling, and with transparent huge pages for malloc (fresh large arrays
% otherwise cost about 3 us per 4 KiB page on first write on these machines).
args = argv ();
if (numel (args) >= 1), moddir = args{1}; else, moddir = fullfile (pwd, "octave"); end
here = fileparts (mfilename ("fullpath"));
peers = fullfile (here, "octave", "image_kernel_peers.m");
base = "OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1";
runs = {"default pages", base; ...
        "transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1)", ...
        [base " GLIBC_TUNABLES=glibc.malloc.hugetlb=1"]};
for k = 1:rows (runs)
  printf ("--- %s, one BLAS thread\n", runs{k, 1});
  cmd = sprintf ("%s octave-cli --no-gui --norc --quiet '%s' '%s' 2>&1 | grep -v 'ignoring const execution_exception'", ...
                 runs{k, 2}, peers, moddir);
  system (cmd);
end
